#pragma once
// ProgramPreview: a thumbnail of what OBS sends (its program scene), asked for about twice a
// second while the preview is shown and the session connected: 5.x GetSourceScreenshot, 4.x
// TakeSourceScreenshot, a JPEG `imageWidth` wide. One request at a time (a new one once the
// last was answered, or after kGiveUpSeconds); the picture is checked (PreviewImage) and
// decoded off the UI thread (the platform's image decoder), one at a time. Until a picture
// arrives, and whenever one is broken or too large, it paints a placeholder. The picture is
// fitted into the element with its aspect kept. It asks the loop for nothing else: the poll
// runs at its late update (its one timer).
#include <memory>
#include <optional>

#include "engine/Event.h"
#include "platform/ImageDecoder.h"
#include "ui/Graphic.h"

namespace tally {

class ServerCommunication;

class ProgramPreview : public Graphic {
    TALLY_COMPONENT(ProgramPreview)
public:
    static constexpr double kGiveUpSeconds = 3;

    void Paint(Painter& painter, const PaintRect& rect, float opacity) override;
    bool HasPicture() const { return picture_.has_value(); }
    const std::optional<DecodedImage>& Picture() const { return picture_; }
    long PicturesShown() const { return shown_; }
    long PicturesRefused() const { return refused_; }

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Ask(double now);
    void OnMessage(const std::string& message);
    void OnDecoded(std::optional<DecodedImage> image);

    ServerCommunication* serverCommunication_ = nullptr;
    int imageWidth_ = 480;
    double interval_ = 0.5;
    Color placeholderColor_{0, 0, 0, 0.35f};
    Color iconColor_{1, 1, 1, 0.35f};
    Subscription received_;
    std::optional<double> askedAt_;
    double nextAsk_ = 0;
    bool decoding_ = false;
    std::optional<DecodedImage> picture_;
    long shown_ = 0, refused_ = 0;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace tally
