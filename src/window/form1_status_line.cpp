// The window's side of the status line: a command's message, said on
// standard error too when the box cannot show it whole, and a click or a key
// as the sign that what was kept has been seen. Live reception hands the
// status line its states from its own file; nothing here reaches back.
#include "form1.h"

#include "window_status.h"

#include <QEvent>

#include <cstdio>

void Form1::showStatus(const QString &message)
{
    m_status->showMessage(message, m_live && !m_loading);
    // What the box cannot show whole is on standard error too, unless it
    // was just said there.
    if (message != m_lastSaid && !m_status->showsWhole(message))
        sayOnStandardError(message);
}

void Form1::sayOnStandardError(const QString &message)
{
    m_lastSaid = message;
    std::fprintf(stderr, "quendar-decoder: %s\n", qPrintable(message));
}

// A click or a key anywhere in this window is the user acting: what was kept
// on the status line has been seen.
bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::KeyPress) && m_status->keepsAnything()) {
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this)
            m_status->seen(!m_loading);
    }
    return QMainWindow::eventFilter(watched, event);
}
