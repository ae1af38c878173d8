/*
 * Shows a gateway sweep on screen and lets a button start it. Enabling the view subscribes the
 * button's click to the sweep and paints once; after that each late update copies position, log
 * lines and running state from the sweep into the widgets that are set. The view keeps no copy of
 * that state.
 */
#include "link/diagnostics/NetworkDiscoverView.h"

#include <algorithm>

#include "engine/Fields.h"
#include "link/diagnostics/NetworkDiscover.h"
#include "ui/Button.h"
#include "ui/Text.h"

namespace tally {

namespace {

void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement is not searched again and the
    // loop ends even if `to` contains `from`.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

void NetworkDiscoverView::Configure(Fields& fields) {
    discover = fields.Ref<NetworkDiscover>("discover");
    startButton = fields.Ref<Button>("startButton");
    progressText = fields.Ref<Text>("progressText");
    linesText = fields.Ref<Text>("linesText");
    // A negative count would become a huge one in VisibleLinesText's cast to size_t and show the
    // whole log; 0 shows no lines.
    visibleLines = std::max(0, fields.Int("visibleLines", visibleLines));
    progressFormat = fields.String("progressFormat", progressFormat);
}

void NetworkDiscoverView::OnEnable() {
    if (startButton && discover) {
        NetworkDiscover* target = discover;
        click_ = Subscription(startButton->OnClick, [target] { target->Discover(); });
    }
    Refresh();
}

void NetworkDiscoverView::OnDisable() {
    click_.Reset();
}

void NetworkDiscoverView::LateUpdate() {
    Refresh();
}

std::string NetworkDiscoverView::ProgressLine() const {
    std::string line = progressFormat;
    ReplaceAll(line, "{0}", std::to_string(discover ? discover->Position() : 0));
    ReplaceAll(line, "{1}", std::to_string(NetworkDiscover::kHostCount));
    return line;
}

std::string NetworkDiscoverView::VisibleLinesText() const {
    if (!discover) return {};
    const auto& lines = discover->Lines();
    // The min keeps the start index from wrapping below zero: 20 lines with 12 visible start at 8,
    // while 5 lines start at 0.
    const std::size_t shown = std::min(lines.size(), static_cast<std::size_t>(visibleLines));
    std::string text;
    for (std::size_t i = lines.size() - shown; i < lines.size(); ++i) {
        if (!text.empty()) text += '\n';
        text += lines[i];
    }
    return text;
}

void NetworkDiscoverView::Refresh() {
    // Text::SetText repaints only on a real change, so this costs nothing while idle.
    if (progressText) progressText->SetText(ProgressLine());
    if (linesText) linesText->SetText(VisibleLinesText());
    if (startButton && discover) startButton->SetInteractable(!discover->IsSweeping());
}

}  // namespace tally
