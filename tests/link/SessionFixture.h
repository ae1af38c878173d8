#pragma once
// A main screen holding one ServerCommunication, a frame loop to drive it, and (optionally) a
// factory of fake clients that records every client the session makes.
#include <chrono>
#include <functional>
#include <thread>

#include "FakeWsClient.h"
#include "link/ServerCommunication.h"
#include "support/Polling.h"
#include "support/TestPlatform.h"

namespace tally::test {

struct SessionFixture {
    SessionFixture() {
        Element& root = screen->AddRoot("Main");
        session = &root.AddComponent<ServerCommunication>();
        screen->StartElement(root);
        session->ConnectionOpened.Add([this] { ++opened; });
        session->ConnectionFailed.Add([this] { ++failed; });
        session->ConnectionClosed.Add([this] { ++closed; });
    }
    ~SessionFixture() { screen.reset(); }

    void UseFakes() {
        session->SetClientFactory([this](const std::string& url) {
            auto fake = std::make_unique<FakeWsClient>(platform.dispatcher, url);
            fakes.push_back(fake.get());
            return fake;
        });
    }
    FakeWsClient& LastFake() { return *fakes.back(); }

    void Frame() { loop.RunFrame(); }
    // Runs frames until `done` holds or the time is up; false on time-out.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0) {
        return RunUntil(
            done, [this] { Frame(); }, seconds);
    }
    // One round of the app's polling requests, sent as the status panel sends them: together.
    void Poll() {
        ServerCommunication::RequestBatch batch(*session);
        for (auto c : {OBSServerCommands::Status, OBSServerCommands::StreamingStatus,
                       OBSServerCommands::GetSpecialSources, OBSServerCommands::GetSceneList})
            session->SendCommand(c, "");
    }
    // Polls about every 20 ms (the app: every 0.3 s) until the check holds; false when the
    // connection is gone or the time is up.
    bool PollUntil(const std::function<bool(const OBSStats&)>& check, double seconds = 5) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (!session->IsConnected()) return false;
            Poll();
            for (int i = 0; i < 20; ++i) {
                Frame();
                if (check(session->Stats())) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return false;
    }
    int Logged(std::string_view part) const {
        return platform.sink.Count(LogLevel::Info, part) +
               platform.sink.Count(LogLevel::Warning, part);
    }

    TestPlatform platform;
    std::unique_ptr<Screen> screen = platform.MakeScreen();
    ServerCommunication* session = nullptr;
    FrameLoop loop{*screen, platform.dispatcher, platform.preferences};
    std::vector<FakeWsClient*> fakes;
    int opened = 0, failed = 0, closed = 0;
};

}  // namespace tally::test
