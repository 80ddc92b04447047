// Parameter maps: one per rollout of an edited object's automatic-UI block.
// A map makes its dialog from the module's template, shows the block's
// values in the bound controls, writes a control's edit into its parameter
// (accessor included) before the plug-in's dialog procedure sees the
// message, and forwards every message to that procedure.
#include "param_maps.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "custcont.h"
#include "host_rollups.h"
#include "iparamb2.h"
#include "maxapi.h"
#include "plugapi.h"
#include "rollup_window.h"
#include "window_model.h"

namespace qnhost {
namespace {

// Runs the automatic rollouts of an edited object. OpenAutoRollouts makes one ParamMap per map of
// each automatic-UI block and creates its dialog, whose messages reach ParamMap::Handle through
// MapDlgProc. Edits flow from control to block in WriteFromControl and WriteFromSpinner, while
// ParamValueChanged brings block changes back through ShowValue. Maps() owns the open maps, and
// CloseAutoRollouts destroys their windows before freeing them. None of this is locked, so it
// belongs on the thread that owns the dialogs.
class ParamMap;

// Held through unique_ptr so that a map's address stays fixed when the vector grows; the dialog
// keeps that raw address in DWLP_USER.
std::vector<std::unique_ptr<ParamMap>>& Maps() {
    static std::vector<std::unique_ptr<ParamMap>> maps;
    return maps;
}

// The table bit is masked off first, so a table of integers counts as an integer type too.
bool IsIntType(const ParamDef& d) {
    const int base = (int)d.type & ~(int)TYPE_TAB;
    return base == TYPE_INT || base == TYPE_BOOL;
}

INT_PTR CALLBACK MapDlgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The owner, block, descriptor and dialog procedure are borrowed pointers: the map never deletes
// them, and they must outlive its use of them.
class ParamMap : public IParamMap2 {
public:
    ParamMap(ReferenceMaker* owner, IParamBlock2* pb, ParamBlockDesc2* desc, const ParamMapSpec& spec, MSTR title,
             bool open)
        : owner_(owner), pb_(pb), desc_(desc), id_(spec.map_id), proc_(spec.dlgProc), title_(std::move(title)),
          open_(open) {}

    HWND GetHWnd() override { return hwnd_; }
    MapID GetMapID() override { return id_; }
    IParamBlock2* GetParamBlock() override { return pb_; }
    // A null block is accepted: ShowValue and the write methods then return early, and the
    // controls keep what they last showed.
    void SetParamBlock(IParamBlock2* pb) override {
        pb_ = pb;
        Invalidate();
    }
    ParamBlockDesc2* GetDesc() override { return desc_; }
    void SetUserDlgProc(ParamMap2UserDlgProc* proc) override {
        proc_ = proc;
        // A procedure set after the dialog was made has missed WM_INITDIALOG, so it is sent one
        // here; before that, Handle delivers the real one.
        if (proc_ && IsWindow(hwnd_)) proc_->DlgProc(Now(), this, hwnd_, WM_INITDIALOG, 0, 0);
    }
    ParamMap2UserDlgProc* GetUserDlgProc() override { return proc_; }
    void Invalidate() override {
        for (int i = 0; i < desc_->Count(); ++i) ShowValue(desc_->GetParamDefByIndex(i));
    }
    void Invalidate(short id, int) override { ShowValue(desc_->GetParamDef(id)); }
    void Enable(short id, BOOL onOff, int) override {
        const ParamDef& d = desc_->GetParamDef(id);
        if (!Bound(d)) return;
        // Covers the whole control group, so a spinner and its edit change state together.
        for (int c : d.ctrl_IDs) EnableWindow(GetDlgItem(hwnd_, c), onOff);
    }
    IRollupWindow* GetIRollup() override { return &CommandPanelRollup(); }

    ReferenceMaker* Owner() const { return owner_; }
    // Shows the value of one parameter of the map's block in its controls.
    void Show(const ParamDef& d) { ShowValue(d); }

    // The dialog's messages, through MapDlgProc.
    INT_PTR Handle(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_INITDIALOG) {
            // Set before the steps below because they find their controls through it. The cache is
            // cleared since it may hold handles of an earlier dialog.
            hwnd_ = hWnd;
            ctrls_.clear();
            CommandPanelRollup().AddPanel(hWnd, title_, open_);
            MakeCheckButtons();
            LinkSpinnerEdits();
            // Combos must be filled before Invalidate, because a selection can be set only on an
            // item that exists. Spinner edits are linked earlier for the same reason: the first
            // value shown should reach them.
            FillCombos();
            Invalidate();
        } else if (msg == WM_COMMAND) {
            WriteFromControl(LOWORD(wParam), HIWORD(wParam));
        } else if (msg == CC_SPINNER_CHANGE) {
            WriteFromSpinner(LOWORD(wParam));
        }
        // Called after the map's own work, so on WM_INITDIALOG the procedure finds the controls
        // filled, and on an edit it reads the new value from the block.
        const INT_PTR r = proc_ ? proc_->DlgProc(Now(), this, hWnd, msg, wParam, lParam) : FALSE;
        // The handle is dropped after the procedure has seen WM_DESTROY, so it can still use
        // GetHWnd there; afterwards the lookups that test IsWindow pass over this map.
        if (msg == WM_DESTROY) {
            CommandPanelRollup().RemovePanel(hWnd);
            hwnd_ = nullptr;
        }
        return r;
    }

private:
    static TimeValue Now() { return GetCOREInterface()->GetTime(); }
    // The gate for touching controls: the parameter must have a valid ID and a UI, belong to this
    // map's rollout and list at least one control. Code that reads ctrl_IDs[0] relies on the last
    // part.
    bool Bound(const ParamDef& d) const { return d.ID >= 0 && d.has_ui && d.maptype == id_ && !d.ctrl_IDs.empty(); }
    // The dialog's control id, looked up once: every change of a bound
    // parameter shows in its control, so this runs on every proxy write.
    HWND Ctrl(int id) const {
        // A cached handle is used only while its window lives; otherwise it is looked up again. A
        // failed lookup is not cached, so a control created later can still be found.
        if (auto it = ctrls_.find(id); it != ctrls_.end() && IsWindow(it->second)) return it->second;
        HWND h = GetDlgItem(hwnd_, id);
        if (h) ctrls_[id] = h;
        return h;
    }

    int ReadInt(const ParamDef& d) {
        int v = 0;
        Interval iv = FOREVER;
        if (IsIntType(d)) {
            pb_->GetValue(d.ID, Now(), v, iv);
        } else {
            float f = 0.0f;
            pb_->GetValue(d.ID, Now(), f, iv);
            // Truncates toward zero, so a float parameter of 2.7 shows as choice 2 and one of 0.5
            // as an unchecked box.
            v = (int)f;
        }
        return v;
    }

    int ValueOfChoice(const ParamDef& d, int i) const {
        // With val_list {2,5,9}, choice 1 stores 5. Without a list, or past its end, the choice
        // index is itself the value.
        return i >= 0 && i < (int)d.val_list.size() ? d.val_list[(size_t)i] : i;
    }
    int ChoiceOfValue(const ParamDef& d, int v) const {
        if (d.val_list.empty()) return v;
        auto it = std::find(d.val_list.begin(), d.val_list.end(), v);
        // The inverse of ValueOfChoice: with {2,5,9}, value 5 gives choice 1 and value 7 gives -1,
        // meaning nothing is selected.
        return it == d.val_list.end() ? -1 : (int)(it - d.val_list.begin());
    }

    // The custom buttons of check-button parameters toggle when pressed.
    void MakeCheckButtons() {
        for (int i = 0; i < desc_->Count(); ++i) {
            const ParamDef& d = desc_->GetParamDefByIndex(i);
            if (!Bound(d) || d.ctrl_type != TYPE_CHECKBUTTON || d.ctrl_IDs.empty()) continue;
            if (ICustButton* b = GetICustButton(Ctrl(d.ctrl_IDs[0]))) {
                // The button must be a check button before Invalidate sends its first BM_SETCHECK.
                b->SetType(CBT_CHECK);
                ReleaseICustButton(b);
            }
        }
    }

    // A spinner shows its value in the edit beside it (the first control
    // of the pair), as whole numbers for the integer edit types.
    void LinkSpinnerEdits() {
        for (int i = 0; i < desc_->Count(); ++i) {
            const ParamDef& d = desc_->GetParamDefByIndex(i);
            // A spinner parameter lists its edit first and the spinner second; with fewer than two
            // controls there is no pair to link.
            if (!Bound(d) || d.ctrl_type != TYPE_SPINNER || d.ctrl_IDs.size() < 2) continue;
            WindowState* spinner = FindWindowState(Ctrl(d.ctrl_IDs[1]));
            if (!spinner) continue;
            spinner->spinnerEdit = Ctrl(d.ctrl_IDs[0]);
            spinner->spinnerInteger = d.spin_type == EDITTYPE_INT || d.spin_type == EDITTYPE_POS_INT;
        }
    }

    void FillCombos() {
        for (int i = 0; i < desc_->Count(); ++i) {
            const ParamDef& d = desc_->GetParamDefByIndex(i);
            if (!Bound(d) || d.ctrl_type != TYPE_INT_COMBOBOX) continue;
            HWND combo = Ctrl(d.ctrl_IDs[0]);
            // Emptied first so that filling again does not double the items.
            SendMessageW(combo, CB_RESETCONTENT, 0, 0);
            HINSTANCE module = desc_->cd ? desc_->cd->HInstance() : nullptr;
            for (int sid : d.items) {
                const wchar_t* s = FindResourceString(module, (UINT)sid);
                // A missing string still adds an empty item. Skipping it would shift the later
                // positions, and with them the values that ValueOfChoice picks.
                SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)(s ? s : L""));
            }
        }
    }

    void ShowValue(const ParamDef& d) {
        // Tables have no single value to show, so they are left out here and in the write methods.
        if (!pb_ || !Bound(d) || ((int)d.type & TYPE_TAB)) return;
        switch (d.ctrl_type) {
            case TYPE_SINGLECHECKBOX:
            case TYPE_CHECKBUTTON:
                SendMessageW(Ctrl(d.ctrl_IDs[0]), BM_SETCHECK, ReadInt(d) ? BST_CHECKED : BST_UNCHECKED, 0);
                break;
            case TYPE_RADIO: {
                const int choice = ChoiceOfValue(d, ReadInt(d));
                // Sets each button of the group, clearing the others; a choice of -1 matches none
                // and leaves the whole group unchecked.
                for (size_t i = 0; i < d.ctrl_IDs.size(); ++i)
                    SendMessageW(Ctrl(d.ctrl_IDs[i]), BM_SETCHECK, (int)i == choice ? BST_CHECKED : BST_UNCHECKED, 0);
                break;
            }
            case TYPE_INT_COMBOBOX:
                // A choice of -1 clears the combo's selection, which is what CB_SETCURSEL does
                // with that index.
                SendMessageW(Ctrl(d.ctrl_IDs[0]), CB_SETCURSEL, (WPARAM)ChoiceOfValue(d, ReadInt(d)), 0);
                break;
            case TYPE_SPINNER: {
                if (d.ctrl_IDs.size() < 2) break;
                if (ISpinnerControl* s = GetISpinner(Ctrl(d.ctrl_IDs[1]))) {
                    float f = 0.0f;
                    Interval iv = FOREVER;
                    if (IsIntType(d)) f = (float)ReadInt(d);
                    else pb_->GetValue(d.ID, Now(), f, iv);
                    // FALSE asks the spinner not to notify, so that showing a value does not come
                    // back as an edit.
                    s->SetValue(f, FALSE);
                    ReleaseISpinner(s);
                }
                break;
            }
            default:
                break;
        }
    }

    void Write(const ParamDef& d, int v) { pb_->SetValueFromUser(d.ID, Now(), v, 0, PB2_FROM_CONTROL); }

    void WriteFromControl(int id, int code) {
        if (!pb_) return;
        // The search does not stop at the first match: parameters sharing a control are each
        // written.
        for (int i = 0; i < desc_->Count(); ++i) {
            const ParamDef& d = desc_->GetParamDefByIndex(i);
            if (!Bound(d) || ((int)d.type & TYPE_TAB)) continue;
            auto at = std::find(d.ctrl_IDs.begin(), d.ctrl_IDs.end(), id);
            if (at == d.ctrl_IDs.end()) continue;
            switch (d.ctrl_type) {
                case TYPE_SINGLECHECKBOX:
                case TYPE_CHECKBUTTON:
                    if (code == BN_CLICKED) Write(d, SendMessageW(Ctrl(id), BM_GETCHECK, 0, 0) ? 1 : 0);
                    break;
                case TYPE_RADIO:
                    if (code == BN_CLICKED) {
                        Write(d, ValueOfChoice(d, (int)(at - d.ctrl_IDs.begin())));
                        // Shows the value read back from the block, so the group clears its other
                        // buttons and matches what was actually stored.
                        ShowValue(d);
                    }
                    break;
                case TYPE_INT_COMBOBOX:
                    if (code == CBN_SELCHANGE) {
                        const int sel = (int)SendMessageW(Ctrl(id), CB_GETCURSEL, 0, 0);
                        // A negative result means no item is selected, and nothing is written.
                        if (sel >= 0) Write(d, ValueOfChoice(d, sel));
                    }
                    break;
                default:
                    // Pick-node buttons are left to the dialog procedure,
                    // which runs its own pick mode for them.
                    break;
            }
        }
    }

    void WriteFromSpinner(int id) {
        if (!pb_) return;
        for (int i = 0; i < desc_->Count(); ++i) {
            const ParamDef& d = desc_->GetParamDefByIndex(i);
            // Matches the second control alone, since CC_SPINNER_CHANGE carries the spinner's id
            // and not that of the edit.
            if (!Bound(d) || d.ctrl_type != TYPE_SPINNER || d.ctrl_IDs.size() < 2 || d.ctrl_IDs[1] != id) continue;
            if ((int)d.type & TYPE_TAB) continue;
            ISpinnerControl* s = GetISpinner(Ctrl(id));
            if (!s) continue;
            // The value is read in the parameter's own kind, so integers do not pass through a
            // float on their way to the block.
            if (IsIntType(d)) Write(d, s->GetIVal());
            else pb_->SetValueFromUser(d.ID, Now(), s->GetFVal(), 0, PB2_FROM_CONTROL);
            ReleaseISpinner(s);
        }
    }

    ReferenceMaker* owner_;
    IParamBlock2* pb_;
    ParamBlockDesc2* desc_;
    MapID id_;
    ParamMap2UserDlgProc* proc_;
    MSTR title_;
    bool open_;
    HWND hwnd_ = nullptr;
    mutable std::unordered_map<int, HWND> ctrls_;
};

INT_PTR CALLBACK MapDlgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // CreateDialogParamW hands the map over in lParam. Messages that arrive before WM_INITDIALOG
    // find no map stored and return FALSE, which leaves them to default handling.
    if (msg == WM_INITDIALOG) SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    auto* map = reinterpret_cast<ParamMap*>(GetWindowLongPtrW(hWnd, DWLP_USER));
    return map ? map->Handle(hWnd, msg, wParam, lParam) : FALSE;
}

// Rollup flag of a rollout that starts closed.
constexpr int kRollupClosed = 0x0001;

}  // namespace

void OpenAutoRollouts(ClassDesc2* cd, ReferenceMaker* obj) {
    if (!cd || !obj) return;
    HINSTANCE module = cd->HInstance();
    for (int b = 0; b < cd->NumParamBlockDescs(); ++b) {
        ParamBlockDesc2* desc = cd->GetParamBlockDesc(b);
        if (!desc || !(desc->flags & P_AUTO_UI)) continue;
        IParamBlock2* pb = obj->GetParamBlockByID(desc->ID);
        for (int m = 0; m < desc->NumMaps(); ++m) {
            const ParamMapSpec& spec = *desc->GetMapSpec(m);
            const wchar_t* title = FindResourceString(module, (UINT)spec.title);
            auto map = std::make_unique<ParamMap>(obj, pb, desc, spec, MSTR(title ? title : L""),
                                                  !(spec.rollup_flags & kRollupClosed));
            ParamMap* raw = map.get();
            // Added before the dialog exists because WM_INITDIALOG runs inside CreateDialogParamW,
            // and plug-in code called from there may look the map up. If creation fails, the map
            // is taken out again.
            Maps().push_back(std::move(map));
            if (!CreateDialogParamW(module, MAKEINTRESOURCEW(spec.dlg_template), GetCOREInterface()->GetMAXHWnd(),
                                    MapDlgProc, (LPARAM)raw))
                std::erase_if(Maps(), [raw](const std::unique_ptr<ParamMap>& p) { return p.get() == raw; });
        }
    }
}

// A null obj closes the rollouts of every owner.
void CloseAutoRollouts(ReferenceMaker* obj) {
    std::vector<ParamMap*> closing;
    for (auto& m : Maps())
        if (!obj || m->Owner() == obj) closing.push_back(m.get());
    // DestroyWindow sends WM_DESTROY into Handle before it returns, so the maps must still exist
    // here and are erased only afterwards.
    for (ParamMap* m : closing) DestroyWindow(m->GetHWnd());
    std::erase_if(Maps(), [&](const std::unique_ptr<ParamMap>& p) {
        return std::find(closing.begin(), closing.end(), p.get()) != closing.end();
    });
}

void ParamValueChanged(IParamBlock2* pb, ParamID id) {
    if (!pb || Maps().empty()) return;
    // Most writes are to tables and parameters without a control: found
    // once, they touch no map.
    const ParamDef* def = nullptr;
    // A negative id stands for the whole block: def stays null and each open map of the block
    // refreshes all its parameters.
    if (id >= 0) {
        ParamBlockDesc2* desc = pb->GetDesc();
        if (!desc) return;
        def = &desc->GetParamDef(id);
        if (def->ID < 0 || !def->has_ui || ((int)def->type & TYPE_TAB)) return;
    }
    for (auto& m : Maps()) {
        // The map id test picks the one rollout kind that shows the parameter; the window test
        // skips maps whose dialog is not there yet or already gone.
        if (m->GetParamBlock() != pb || (def && m->GetMapID() != def->maptype) || !IsWindow(m->GetHWnd())) continue;
        if (def) m->Show(*def);
        else m->Invalidate();
    }
}

void UserDlgProcChanged(ParamBlockDesc2* desc, MapID id, ParamMap2UserDlgProc* proc) {
    std::vector<ParamMap*> maps;
    for (auto& m : Maps())
        if (m->GetDesc() == desc && m->GetMapID() == id && m->GetUserDlgProc() != proc) maps.push_back(m.get());
    // Done in a second loop because SetUserDlgProc runs plug-in code, which may open rollouts and
    // so grow the vector behind Maps().
    for (ParamMap* m : maps) m->SetUserDlgProc(proc);
}

// Returns the earliest opened map when several blocks use the same id, and null when none has a
// live dialog.
IParamMap2* FindParamMap(MapID id) {
    for (auto& m : Maps())
        if (m->GetMapID() == id && IsWindow(m->GetHWnd())) return m.get();
    return nullptr;
}

HWND FindRolloutDialog(int templateId) {
    for (auto& m : Maps())
        if (WindowState* w = FindWindowState(m->GetHWnd()); w && w->templateId == templateId) return w->handle;
    return nullptr;
}

}  // namespace qnhost
