#pragma once

#include <QGroupBox>

// A group box drawn as the layouts mean it: a sunken line round its
// rectangle, the top one through the middle of the caption, which sits on it
// at the top left; the controls inside lie below that line. Nothing is
// painted inside, so the background shows through in its own colour.
class FrameBox : public QGroupBox
{
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

    // Where the top line runs, from the top of the box: half the caption's
    // height, caption or not.
    int lineTop() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
