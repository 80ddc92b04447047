// The undo record of one pick or one select by name.
#pragma once

class QuarnelMoldingObject;

// Opens a plain hold through the object's nested brackets and closes only
// that hold: accepted with the "add sources" label, or cancelled. While the
// object opens no hold (the host restoring or redoing, holds suppressed
// during a node deletion) nothing is closed, so an outer hold of the
// object's or the host's stays open.
class PickHold {
public:
    explicit PickHold(QuarnelMoldingObject* obj);
    void Accept();
    void Cancel();

private:
    bool Opened() const;
    QuarnelMoldingObject* obj_;
    int depth_;
};
