#pragma once

#include <QAccessible>
#include <QString>
#include <string>
#include <unordered_map>

namespace qui {

class WindowAccessible;

// Tells assistive technology what changed from one frame to the next: the
// focus moved, a node was renamed or changed state, an entry's text or caret
// moved, a toast or an alert appeared.
class AccessibleAnnouncer {
public:
    void frame_drawn(const WindowAccessible& window);

private:
    struct Seen {
        QString name, description, text;
        QAccessible::State state;
        int caret = 0;
    };
    void compare(const WindowAccessible& window, int node, const Seen& before, const Seen& now);

    std::unordered_map<std::string, Seen> seen_;
    std::string focused_;
    bool primed_ = false;
};

}  // namespace qui
