#pragma once

struct WindowContext;
class LogFileDialog;

// Open Kissfile: lets the user choose logs and decodes them in sorted order
// into the store, refreshing the view after each one. A cancelled dialog
// decodes the previous choice again.
void LoadLogFiles(WindowContext &context, LogFileDialog &dialog);
