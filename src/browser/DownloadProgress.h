#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include "forms/Connection.h"
#include "forms/OneShot.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace browser {

// The downloads under way, one line each over the bottom right of the pane:
// the file's name, how far it has come, and a button that stops it. Shown
// while there is one; it never takes the focus from the page.
class DownloadProgress {
public:
    explicit DownloadProgress(Gtk::Overlay& overlay);
    ~DownloadProgress();
    DownloadProgress(const DownloadProgress&) = delete;
    DownloadProgress& operator=(const DownloadProgress&) = delete;

    // A line with `text`; `stop` runs when its button is clicked, at the next
    // main-loop turn (never inside the click). Gives the line's number.
    int Add(const std::string& text, std::function<void()> stop);
    void Update(int line, const std::string& text);
    void Remove(int line);

    // What the lines say, top to bottom.
    std::vector<std::string> Texts() const;
    // The stop button of the `index`-th line, or null.
    Gtk::Button* StopButton(std::size_t index);

    // The button's caption.
    static constexpr const char* kStopCaption = "中止";

private:
    struct Line {
        int number;
        Gtk::Box box{Gtk::ORIENTATION_HORIZONTAL, 6};
        Gtk::Label label;
        Gtk::Button stop{kStopCaption};
        std::function<void()> onStop;
        forms::Connection clicked;  // the stop button's; last, so that it ends first
    };
    Line* Find(int line);
    void Clicked(int line);

    Gtk::Box lines_{Gtk::ORIENTATION_VERTICAL, 2};
    std::list<std::unique_ptr<Line>> shown_;
    std::list<forms::OneShot> pending_;  // the stops clicked, each at the next turn
    int next_ = 0;
};

}  // namespace browser
