// Control routines shared by the rollouts: spinners, showing and hiding
// controls, custom buttons, script commands and web pages.
#pragma once
#include "strclass.h"
#include "windows.h"

// Disables or enables the host spinner control id of hWnd; nothing when the
// item is missing or not a spinner.
void DisableSpinner(HWND hWnd, int id);
void EnableSpinner(HWND hWnd, int id);
// Shows or hides control id through its window placement; the placement is
// written only when the show state changes. Answers whether it wrote.
bool ShowDlgControl(HWND hWnd, int id, bool show);
// The same two on a control's own window (null: nothing).
void EnableSpinnerControl(HWND spinner, bool on);
bool ShowControl(HWND ctrl, bool show);
// Makes custom button id of hWnd a check button and unchecks it.
void ResetPickButton(HWND hWnd, int id);
// Makes custom button id a check button and sets its check state.
void SetCheckButton(HWND hWnd, int id, bool checked);
// Hands a command to the host's script engine (the result is not read).
void RunScriptCommand(const MCHAR* command);
// Opens a web page from the host's main window.
void OpenWebPage(const MCHAR* address);
