#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

struct BeaconView;
struct DecoderState;
class QLineEdit;
class QPushButton;
class QWidget;

// What the menu commands and the snapshot button work on: the program-wide
// values and the controls of the main window beyond the beacon view. The
// window owns it and hands it to each command.
struct WindowContext
{
    WindowContext(DecoderState &decoder, BeaconView &beaconView) : state(decoder), view(beaconView) {}

    DecoderState &state;
    BeaconView &view;
    QWidget *window = nullptr;       // the main window: pointer, message boxes
    QWidget *clientArea = nullptr;   // everything below the menu bar
    QLineEdit *Text4 = nullptr;      // the status line
    QPushButton *Command1 = nullptr; // "S"
    QString CurrentLogPath;
    QString ImagePath;               // prefix of snapshot files
    QStringList List3;               // work list of Open Kissfile, in sorted order
    QImage Picture2;                 // snapshot canvas, fitted to the client area
    bool Loading = false;            // Open Kissfile is running
};
