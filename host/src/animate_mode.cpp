// Animate mode: on/off and a suspension counter.
#include "animtbl.h"
#include <atomic>

namespace {
std::atomic<bool> g_animateOn{false};
std::atomic<int> g_animateSuspend{0};
}  // namespace

// Suspension leaves the on/off flag alone, so the mode returns once the counter is back at 0.
BOOL Animating() { return g_animateOn.load() && g_animateSuspend.load() == 0 ? TRUE : FALSE; }
void AnimateOn() { g_animateOn = true; }
void AnimateOff() { g_animateOn = false; }
void SetAnimateButtonState(BOOL onOff) { g_animateOn = onOff != 0; }
void SuspendAnimate() { ++g_animateSuspend; }
void ResumeAnimate() {
    int v = g_animateSuspend.load();
    // A failed exchange reloads v, and the v > 0 test makes surplus resumes do nothing.
    while (v > 0 && !g_animateSuspend.compare_exchange_weak(v, v - 1)) {}
}
