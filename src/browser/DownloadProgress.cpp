/*
 * Keeps a numbered row for each download in a box laid over the pane. Callers hold just the
 * number, and later calls look the row up by it. The box appears when a row is added and hides
 * when the last one goes. A click on a stop button queues a call for a later main-loop turn, which
 * finds the row again and runs its callback.
 */
#include "browser/DownloadProgress.h"

#include "forms/Dispatch.h"
#include "forms/Signal.h"

#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>

#include <vector>

namespace browser {

DownloadProgress::DownloadProgress(Gtk::Overlay& overlay)
{
    lines_.set_halign(Gtk::ALIGN_END);
    lines_.set_valign(Gtk::ALIGN_END);
    const auto css = Gtk::CssProvider::create();
    css->load_from_data("* { background-color: #ffffe1; color: #000000; }");
    lines_.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // A show_all on the parent window skips this box, so it stays hidden until Add shows it.
    lines_.set_no_show_all(true);
    overlay.add_overlay(lines_);
}

DownloadProgress::~DownloadProgress() = default;

int DownloadProgress::Add(const std::string& text, std::function<void()> stop)
{
    auto line = std::make_unique<Line>();
    // Numbers count up and are not handed out again after Remove, so a late click or update cannot
    // hit a newer row.
    line->number = next_++;
    line->onStop = std::move(stop);
    line->label.set_text(text);
    line->label.set_margin_start(8);
    line->stop.set_can_focus(false);
    const int number = line->number;
    line->clicked = forms::Connect(line->stop.signal_clicked(),
                                   [this, number] { forms::Dispatch([&] { Clicked(number); }); });
    line->box.pack_start(line->label, Gtk::PACK_SHRINK);
    line->box.pack_start(line->stop, Gtk::PACK_SHRINK);
    line->box.show_all();
    lines_.pack_start(line->box, Gtk::PACK_SHRINK);
    shown_.push_back(std::move(line));
    lines_.show();
    return number;
}

void DownloadProgress::Update(int line, const std::string& text)
{
    if (Line* found = Find(line)) found->label.set_text(text);
}

void DownloadProgress::Remove(int line)
{
    shown_.remove_if([&](const std::unique_ptr<Line>& shown) { return shown->number == line; });
    if (shown_.empty()) lines_.hide();
}

std::vector<std::string> DownloadProgress::Texts() const
{
    std::vector<std::string> texts;
    for (const auto& line : shown_) texts.push_back(line->label.get_text());
    return texts;
}

Gtk::Button* DownloadProgress::StopButton(std::size_t index)
{
    // For index 1 the first row compares 1 and leaves 0, so the second row matches; an index past
    // the end gives null.
    for (auto& line : shown_)
        if (index-- == 0) return &line->stop;
    return nullptr;
}

DownloadProgress::Line* DownloadProgress::Find(int line)
{
    for (auto& shown : shown_)
        if (shown->number == line) return shown.get();
    return nullptr;
}

void DownloadProgress::Clicked(int line)
{
    // Stopping removes the line and its button: not inside the button's own
    // signal.
    pending_.remove_if([](const forms::OneShot& call) { return !call.Pending(); });
    // The row is looked up again when the call runs, since the download may have ended since the
    // click.
    pending_.emplace_back().Later([this, line] {
        if (Line* found = Find(line); found && found->onStop) found->onStop();
    });
}

}  // namespace browser
