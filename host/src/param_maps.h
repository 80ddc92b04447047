// The parameter maps of the command panel, as the class descriptor and the
// block description drive them.
#pragma once
#include "iparamb2.h"
#include "iparamm2.h"

class ClassDesc2;
class ReferenceMaker;

namespace qnhost {

// Adds the rollouts of obj's automatic-UI blocks to the command panel.
void OpenAutoRollouts(ClassDesc2* cd, ReferenceMaker* obj);
// Destroys the rollouts of obj (every rollout for null).
void CloseAutoRollouts(ReferenceMaker* obj);
// A parameter of pb changed, whoever changed it (code, a control, undo,
// redo, a script): the live maps of pb show its value again in the
// controls bound to it (id -1: every parameter). Showing a value sends the
// dialog no message, so nothing is written back.
void ParamValueChanged(IParamBlock2* pb, ParamID id);
// The description's procedure for a map changed: live maps of the
// description take it (and send it WM_INITDIALOG).
void UserDlgProcChanged(ParamBlockDesc2* desc, MapID id, ParamMap2UserDlgProc* proc);

}  // namespace qnhost
