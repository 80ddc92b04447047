/*
 * Keeps a map from window handle to tip text behind a private implementation object; setting a tip
 * again replaces its text, null handles are ignored, and unknown handles read as empty text.
 */
#include "ToolTipExtender.h"

#include <map>

struct ToolTipExtender::Impl {
    std::map<HWND, MSTR> tips;
};

ToolTipExtender::ToolTipExtender() : impl_(new Impl) {}
ToolTipExtender::~ToolTipExtender() { delete impl_; }

void ToolTipExtender::SetToolTip(HWND hWnd, const MSTR& text) {
    if (hWnd) impl_->tips[hWnd] = text;
}

MSTR ToolTipExtender::GetToolTip(HWND hWnd) const {
    auto it = impl_->tips.find(hWnd);
    return it == impl_->tips.end() ? MSTR() : it->second;
}

void ToolTipExtender::RemoveToolTips() { impl_->tips.clear(); }
int ToolTipExtender::NumToolTips() const { return (int)impl_->tips.size(); }
