#pragma once

#include <QWidget>

class QLabel;

// "Version 0.2    (21 June 2017)"
QString VersionLine();

// The About box: title, version, notice, our addresses, a picture of the
// spacecraft and the disclaimer. It has no owner and handles no notification
// of its controls; Esc closes it.
class Info : public QWidget
{
    Q_OBJECT

public:
    Info();

protected:
    // Esc closes the box, as it closes any dialog.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *addLabel(const char *name, const QRect &geometry, const QString &text = QString());
};
