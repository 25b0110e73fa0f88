// The status line: one message at a time, fitted into its box with the whole
// of it in the tooltip. During live reception the connection's state comes
// first, and what a command or the reception said stays beside it until the
// user acts, so that a failure or a recovery is never overwritten unseen.
#include "form1.h"

#include "status_text_fit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>

void Form1::showStatus(const QString &message)
{
    m_message = message;
    if (m_live && !m_loading)
        showLiveStatus();
    else
        setStatusText(message);
    // What the box cannot show whole is on standard error too, unless it
    // was just said there.
    if (message != m_lastSaid && FitStatusText(message, Text4->fontMetrics(), statusWidth()) != message)
        sayOnStandardError(message);
}

int Form1::statusWidth() const
{
    // A line edit keeps two pixels each side and the cursor's room free.
    return Text4->contentsRect().width() - 6;
}

void Form1::addLiveNote(const QString &note)
{
    if (!m_notes.contains(note))
        m_notes.append(note);
    showLiveStatus();
}

// What stays beside the live state, the command's message first.
QString Form1::statusNotes() const
{
    QStringList parts;
    if (!m_message.isEmpty())
        parts.append(m_message);
    parts.append(m_notes);
    return parts.join(QLatin1String("; "));
}

void Form1::setStatusText(const QString &text)
{
    Text4->setToolTip(text);
    Text4->setText(FitStatusText(text, Text4->fontMetrics(), statusWidth()));
    Text4->setCursorPosition(0);
}

// A click or a key anywhere in this window is the user acting: what was kept
// on the status line has been seen.
bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::KeyPress)
        && (!m_message.isEmpty() || !m_notes.isEmpty())) {
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this) {
            m_message.clear();
            m_notes.clear();
            showLiveStatus();   // without reception the line keeps its text
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
