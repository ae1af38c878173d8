/*
 * Polls OBS for a picture of the current scene and paints the latest one. LateUpdate decides when
 * to ask, Ask sends the request, OnMessage picks out the reply and starts the decoder, and
 * OnDecoded stores the result and has the element repainted. askedAt_ is set while a reply is
 * awaited and nextAsk_ holds the earliest time for another request. decoding_ is separate, so a
 * new request can go out while a picture is still being decoded.
 */
#include "screens/ProgramPreview.h"

#include <algorithm>
#include <boost/json/parse.hpp>

#include "engine/Fields.h"
#include "link/JsonRead.h"
#include "link/JsonWriter.h"
#include "link/ObsProtocolClient.h"
#include "link/PreviewImage.h"
#include "link/ServerCommunication.h"
#include "platform/Platform.h"

namespace tally {

namespace {
constexpr std::string_view kPreviewId = "tally-preview";
constexpr uint32_t kImageGlyph = 0xF2E9;  // image
}  // namespace

void ProgramPreview::Configure(Fields& f) {
    Graphic::Configure(f);
    serverCommunication_ = f.Ref<ServerCommunication>("serverCommunication");
    imageWidth_ = std::clamp(f.Int("imageWidth", imageWidth_), 16, PreviewImage::kMaxSide);
    // The floor of 0.1 seconds keeps a zero or negative setting from asking at every frame.
    interval_ = std::max(0.1f, f.Float("interval", static_cast<float>(interval_)));
    placeholderColor_ = f.ColorValue("placeholderColor", placeholderColor_);
    iconColor_ = f.ColorValue("iconColor", iconColor_);
    SetRaycastTarget(f.Bool("raycastTarget", false));
}

void ProgramPreview::OnEnable() {
    if (!serverCommunication_) return;
    received_ = Subscription(serverCommunication_->MessageReceived,
                             [this](const std::string& message) { OnMessage(message); });
    askedAt_.reset();
    // Zero lets the first connected late update ask at once.
    nextAsk_ = 0;
}

void ProgramPreview::OnDisable() {
    received_.Reset();
    askedAt_.reset();
}

void ProgramPreview::LateUpdate() {
    if (!serverCommunication_ || !serverCommunication_->IsConnected()) {
        askedAt_.reset();
        return;
    }
    const double now = GetPlatform().clock.RealtimeSinceStartup();
    // The frame loop sleeps until something is due: the next picture, or giving up on one.
    if (askedAt_ && now - *askedAt_ < kGiveUpSeconds) {
        GetDispatcher().WakeAt(*askedAt_ + kGiveUpSeconds);
        return;
    }
    if (now < nextAsk_) {
        GetDispatcher().WakeAt(nextAsk_);
        return;
    }
    Ask(now);
}

void ProgramPreview::Ask(double now) {
    const auto scene = serverCommunication_->Stats().currentScene;
    // Leaves askedAt_ and nextAsk_ untouched, so the next late update simply tries again.
    if (!scene) return;  // the scene list has not come yet
    auto* line = dynamic_cast<ObsProtocolClient*>(serverCommunication_->client());
    const bool v5 = line && line->Protocol() == ObsProtocol::V5;
    JsonWriter w;
    w.Text("sourceName", *scene);
    if (v5) {
        w.Text("imageFormat", "jpg");
        w.Value("imageWidth", imageWidth_);
        w.Value("imageCompressionQuality", 70);
        w.Text("request-type", "GetSourceScreenshot");
    } else {
        w.Text("embedPictureFormat", "jpg");
        w.Value("width", imageWidth_);
        w.Text("request-type", "TakeSourceScreenshot");
    }
    // The fixed id is how OnMessage recognizes the reply among all other messages.
    w.Text("message-id", kPreviewId);
    serverCommunication_->SendRequest(w.Finish());
    askedAt_ = now;
    // Counted from the request, not the reply, so the time OBS takes to answer is not added to the
    // interval.
    nextAsk_ = now + interval_;
}

void ProgramPreview::OnMessage(const std::string& message) {
    // A plain text search spares parsing every other message. The parsed id still decides below,
    // since the same text could stand elsewhere in a message.
    if (message.find(kPreviewId) == std::string::npos) return;
    boost::json::error_code ec;
    boost::json::value value = boost::json::parse(message, ec);
    if (ec || !value.is_object()) return;
    const auto& reply = value.get_object();
    if (json_read::Text(reply, "message-id") != kPreviewId) return;
    // Any reply ends the wait, even one without a picture.
    askedAt_.reset();
    auto uri = json_read::Text(reply, "imageData");
    if (!uri) uri = json_read::Text(reply, "img");
    std::optional<EncodedImage> image = uri ? PreviewImage::FromDataUri(*uri) : std::nullopt;
    IImageDecoder* decoder = GetPlatform().images;
    // No usable picture, or no decoder on this platform, counts as refused and brings the
    // placeholder back.
    if (!image || !decoder) {
        OnDecoded(std::nullopt);
        return;
    }
    if (decoding_) return;  // the last one is still being decoded: this one is skipped
    decoding_ = true;
    // The decoder may finish after this component is gone. The weak pointer expires with alive_,
    // so it must be checked before any member is touched.
    std::weak_ptr<char> alive = alive_;
    decoder->Decode(std::move(image->bytes), PreviewImage::kMaxSide, PreviewImage::kMaxSide,
                    [this, alive](std::optional<DecodedImage> decoded) {
                        if (alive.expired()) return;
                        decoding_ = false;
                        OnDecoded(std::move(decoded));
                    });
}

void ProgramPreview::OnDecoded(std::optional<DecodedImage> image) {
    if (image) {
        ++shown_;
    } else {
        ++refused_;
        // The placeholder is already showing, so no repaint is needed.
        if (!picture_) return;
    }
    picture_ = std::move(image);
    Invalidate();
}

void ProgramPreview::Paint(Painter& painter, const PaintRect& rect, float opacity) {
    auto faded = [opacity](Color c) {
        c.a *= opacity;
        return c;
    };
    // A zero width or height is caught here too, as the scale below divides by both.
    if (!picture_ || picture_->width <= 0 || picture_->height <= 0) {
        painter.FillRoundedRect(rect, 12, faded(placeholderColor_));
        painter.DrawIcon(rect, kImageGlyph, std::min(rect.width, rect.height) * 0.4f,
                         faded(iconColor_));
        return;
    }
    // The smaller ratio fits the whole picture: 480x270 in a 300x300 element gives min(0.625,
    // 1.11), so it is drawn 300x168.75, starting 65.625 down, with black above and below.
    const float scale = std::min(rect.width / static_cast<float>(picture_->width),
                                 rect.height / static_cast<float>(picture_->height));
    const float w = picture_->width * scale, h = picture_->height * scale;
    painter.FillRect(rect, faded(Color{0, 0, 0, 1}));
    painter.DrawImage({rect.x + (rect.width - w) / 2, rect.y + (rect.height - h) / 2, w, h},
                      picture_->width, picture_->height, picture_->rgba.data(),
                      DrawColor(opacity).a);
}

}  // namespace tally
