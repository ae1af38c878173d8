// The mixer's model on both lines: which inputs become rows, OBS's events, the volume sends
// held to 20 a second with the last value always sent, and OBS's fader curve.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <cmath>

#include "link/FaderCurve.h"
#include "link/JsonRead.h"
#include "link/MixerModel.h"

namespace tally::test {
namespace {

namespace json = boost::json;

// Stands in for the connection by parsing and keeping what the model sends. The callback holds a
// pointer to this object, so it must outlive the model and stay where it is; the tests declare it
// first for that reason.
struct Sent {
    std::vector<json::object> requests;
    MixerModel::Send Sender() {
        return [this](std::string text) { requests.push_back(json::parse(text).as_object()); };
    }
    // A reply has to quote the id the model chose, so the tests read it back from the request
    // instead of assuming its form.
    std::string Id(std::size_t i) const { return *json_read::Text(requests.at(i), "message-id"); }
};

TEST(MixerModelTest, InputsThatAnswerWithAVolumeBecomeRowsInOBSOrderOnBothLines) {
    for (bool v5 : {true, false}) {
        SCOPED_TRACE(v5 ? "5.x" : "4.x");
        Sent sent;
        MixerModel model(sent.Sender());
        model.Begin(v5);
        ASSERT_EQ(sent.requests.size(), 1u);
        EXPECT_EQ(json_read::Text(sent.requests[0], "request-type"),
                  v5 ? "GetInputList" : "GetSourcesList");
        // The list text stops after a comma, and the call below appends the id and the status to
        // complete the object.
        const std::string list =
            v5 ? R"({"inputs":[{"inputName":"Mic"},{"inputName":"Camera"},{"inputName":"Music"}],)"
               : R"({"sources":[{"name":"Mic","type":"input"},{"name":"Camera","type":"input"},)"
                 R"({"name":"Scene 1","type":"scene"},{"name":"Music","type":"input"}],)";
        model.Read(list + R"("message-id":")" + sent.Id(0) + R"(","status":"ok"})", 0);
        // One listing plus three volume queries makes 4. Requests 1, 2 and 3 therefore belong to
        // Mic, Camera and Music, and the scene in the 4.x list gets none.
        ASSERT_EQ(sent.requests.size(), 4u) << "one volume query per input, none for a scene";
        // Answers out of order; Camera has no audio.
        const char* volume = v5 ? "inputVolumeMul" : "volume";
        // Music answers first and Mic last, yet the rows must come out as Mic, Music: their order
        // is that of the listing, not of the replies.
        model.Read(R"({"message-id":")" + sent.Id(3) + R"(","status":"ok",")" + volume +
                       R"(":0.5,"muted":true})",
                   0);
        model.Read(R"({"message-id":")" + sent.Id(2) +
                       R"(","status":"error","error":"source has no audio"})",
                   0);
        model.Read(
            R"({"message-id":")" + sent.Id(1) + R"(","status":"ok",")" + volume + R"(":1.0})", 0);
        ASSERT_EQ(model.Inputs().size(), 2u);
        EXPECT_EQ(model.Inputs()[0].name, "Mic");
        EXPECT_EQ(model.Inputs()[1].name, "Music");
        EXPECT_FLOAT_EQ(model.Inputs()[1].volumeMul, 0.5f);
        if (v5) {
            // 5.x asks for the mute state separately (through the bridge's GetMute).
            const auto& mute = sent.requests.back();
            EXPECT_EQ(json_read::Text(mute, "request-type"), "GetMute");
            model.Read(R"({"message-id":")" + *json_read::Text(mute, "message-id") +
                           R"(","status":"ok","name":"Music","muted":true})",
                       0);
        }
        EXPECT_TRUE(model.Find("Music")->muted);

        // A reply to an earlier listing is not mixed into a new one.
        const std::string old = sent.Id(1);
        // Beginning again clears the rows and gives up the ids still in use, so the late volume
        // reply below must not bring Mic back.
        model.Begin(v5);
        model.Read(R"({"message-id":")" + old + R"(","status":"ok",")" + volume + R"(":1.0})", 0);
        EXPECT_TRUE(model.Inputs().empty());
    }
}

TEST(MixerModelTest, VolumeMuteAndMetersFollowOBSsEvents) {
    Sent sent;
    MixerModel model(sent.Sender());
    model.Begin(true);
    model.Read(
        R"({"message-id":")" + sent.Id(0) + R"(","status":"ok","inputs":[{"inputName":"Mic"}]})",
        0);
    model.Read(R"({"message-id":")" + sent.Id(1) + R"(","status":"ok","inputVolumeMul":1})", 0);
    ASSERT_EQ(model.Inputs().size(), 1u);
    // The cases run on one model and build on each other, so their order matters. Each row gives
    // the full state after its message: the mute event keeps the volume at 0.25, and the two
    // channels from the meters remain through the later rows. The last row names an unknown source
    // and changes nothing.
    struct Case {
        const char* message;
        float volume;
        bool muted;
        std::size_t channels;
    } cases[] = {
        {R"({"op":5,"d":{"eventType":"InputVolumeChanged","eventData":{"inputName":"Mic","inputVolumeMul":0.25}}})",
         0.25f, false, 0},
        {R"({"op":5,"d":{"eventType":"InputMuteStateChanged","eventData":{"inputName":"Mic","inputMuted":true}}})",
         0.25f, true, 0},
        {R"({"op":5,"d":{"eventType":"InputVolumeMeters","eventData":{"inputs":[{"inputName":"Mic","inputLevelsMul":[[0.5,0.7,0.7],[0.1,0.2,0.2]]},{"inputName":"Other","inputLevelsMul":[[1,1,1]]}]}}})",
         0.25f, true, 2},
        // Hostile values: not numbers, negative, huge; they read as silence or are capped.
        {R"({"op":5,"d":{"eventType":"InputVolumeMeters","eventData":{"inputs":[{"inputName":"Mic","inputLevelsMul":[["x",-1],[1e300],7]}]}}})",
         0.25f, true, 2},
        {R"({"update-type":"SourceVolumeChanged","sourceName":"Mic","volume":0.5})", 0.5f, true, 2},
        {R"({"update-type":"SourceMuteStateChanged","sourceName":"Mic","muted":false})", 0.5f,
         false, 2},
        {R"({"update-type":"SourceVolumeChanged","sourceName":"Nobody","volume":0.1})", 0.5f, false,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        model.Read(c.message, 0);
        const auto& mic = model.Inputs()[0];
        EXPECT_FLOAT_EQ(mic.volumeMul, c.volume);
        EXPECT_EQ(mic.muted, c.muted);
        EXPECT_EQ(mic.levels.size(), c.channels);
        // A NaN would fail too, as both comparisons are false for it. The row with 1e300 has to
        // end up within the limit of 16.
        for (const auto& l : mic.levels) EXPECT_TRUE(l.magnitude >= 0 && l.magnitude <= 16);
    }
    // This is the index the next request will get, so at(before) throws if the event led to no
    // request.
    const std::size_t before = sent.requests.size();
    model.Read(R"({"op":5,"d":{"eventType":"InputCreated","eventData":{"inputName":"New"}}})", 0);
    EXPECT_EQ(json_read::Text(sent.requests.at(before), "request-type"), "GetInputList")
        << "a new input lists them again";
}

// A finger moving for a second: at most 20 requests go out, and the value it stopped at does.
TEST(MixerModelTest, DraggingSendsAtMostTwentyVolumesASecondAndAlwaysTheLast) {
    // Time is passed in as a number, so the second of dragging is simulated without waiting.
    for (bool v5 : {true, false}) {
        SCOPED_TRACE(v5 ? "5.x" : "4.x");
        Sent sent;
        MixerModel model(sent.Sender());
        model.Begin(v5);
        model.Read(R"({"message-id":")" + sent.Id(0) +
                       (v5 ? R"(","status":"ok","inputs":[{"inputName":"Mic"}]})"
                           : R"(","status":"ok","sources":[{"name":"Mic","type":"input"}]})"),
                   0);
        // The reply carries the volume under both field names, so the same text serves 5.x and
        // 4.x.
        model.Read(
            R"({"message-id":")" + sent.Id(1) + R"(","status":"ok","inputVolumeMul":1,"volume":1})",
            0);
        // Drops the requests made while listing, so that the counts below cover the drag alone.
        sent.requests.clear();
        double t = 10;
        float value = 0;
        for (int i = 0; i < 120; ++i, t += 1.0 / 120) {  // 120 moves in a second
            value = static_cast<float>(i) / 120;
            model.SetVolume("Mic", value, t);
            model.Flush(t);
        }
        // At 20 a second sends are 0.05 s apart, which is 6 moves of 1/120 s: moves 0, 6 and so on
        // up to 114 make 20 sends. The upper bound leaves room for one more. If rounding pushed
        // each send to the seventh move, moves 0, 7 and so on up to 119 would still give 18.
        EXPECT_LE(sent.requests.size(), 21u);
        EXPECT_GE(sent.requests.size(), 18u);
        // The final moves can fall inside the waiting time. If move 114 was the last one sent,
        // 119/120 is still held back and goes out when the model says it is due.
        if (auto due = model.NextSendTime()) model.Flush(*due);
        const auto& last = sent.requests.back();
        EXPECT_EQ(json_read::Text(last, "request-type"), v5 ? "SetInputVolume" : "SetVolume");
        EXPECT_EQ(json_read::Text(last, v5 ? "inputName" : "source"), "Mic");
        EXPECT_FLOAT_EQ(json_read::Float(last, v5 ? "inputVolumeMul" : "volume"), value);
        // Once the last value is out nothing may remain due, or the caller would keep waking up
        // for it.
        EXPECT_FALSE(model.NextSendTime());
    }
}

TEST(MixerModelTest, TheFaderCurveIsOBSs) {
    using namespace fader_curve;
    struct Case {
        float position, db;
    } cases[] = {{1, 0}, {0, -INFINITY}, {0.5f, -18.73f}, {0.75f, -6.18f}, {0.25f, -44.23f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // Silence is minus infinity in dB, and the difference of two infinities is NaN, so this
        // case is tested by kind and not by distance.
        if (std::isinf(c.db)) {
            EXPECT_TRUE(std::isinf(PositionToDb(c.position)));
        } else {
            // The expected dB values are rounded to two decimals, hence the tolerance; the way
            // back must land on the same position.
            EXPECT_NEAR(PositionToDb(c.position), c.db, 0.05);
            EXPECT_NEAR(DbToPosition(c.db), c.position, 1e-3);
        }
    }
    // Input beyond the ends of the scale is held at them: -200 dB and NaN give position 0, and 6
    // dB gives the top.
    EXPECT_EQ(DbToPosition(-200), 0);
    EXPECT_EQ(DbToPosition(NAN), 0);
    EXPECT_EQ(DbToPosition(6), 1);
    EXPECT_NEAR(DbToMul(MulToDb(0.3f)), 0.3f, 1e-6);
    EXPECT_EQ(DbToMul(-INFINITY), 0);
}

}  // namespace
}  // namespace tally::test
