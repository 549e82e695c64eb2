#pragma once

namespace sprite {

// Shows the busy cursor over every window of the application while it lives.
// Work on the GUI thread that takes seconds holds one; message boxes come
// after it ends, so they never show the busy cursor.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace sprite
