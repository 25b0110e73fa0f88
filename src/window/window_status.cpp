/*
 * Writes the main window's status line. Every showing goes through show, which puts the whole text
 * in the tooltip and fits the box's width. showLive turns live mode on and sets the two states;
 * showMessage and addNote keep what showComposed joins after them; seen drops it.
 */
#include "window_status.h"

#include "status_text_fit.h"

#include <QLineEdit>

void WindowStatus::showLive(const QString &state, const QString &limits)
{
    m_live = true;
    m_state = state;
    m_limits = limits;
    showComposed();
}

void WindowStatus::showMessage(const QString &message, bool besideLive)
{
    m_message = message;
    // The message is kept either way: shown alone now, it still joins the states at the next live
    // showing.
    if (besideLive && m_live)
        showComposed();
    else
        show(message);
}

void WindowStatus::addNote(const QString &note)
{
    // A note already kept is not added twice.
    if (!m_notes.contains(note))
        m_notes.append(note);
}

void WindowStatus::showPassing(const QString &text)
{
    show(text);
}

void WindowStatus::seen(bool showNow)
{
    m_message.clear();
    m_notes.clear();
    if (m_live && showNow)
        showComposed();
}

bool WindowStatus::showsWhole(const QString &text) const
{
    // The text shows whole when fitting it to the width leaves it unchanged.
    return FitStatusText(text, m_box->fontMetrics(), width()) == text;
}

// The state, the limits, the command's message, then the notes.
void WindowStatus::showComposed()
{
    QStringList parts{m_state};
    for (const QString &part : {m_limits, m_message})
        if (!part.isEmpty())
            parts << part;
    parts << m_notes;
    show(parts.join(QLatin1String("; ")));
}

void WindowStatus::show(const QString &text)
{
    m_box->setToolTip(text);
    m_box->setText(FitStatusText(text, m_box->fontMetrics(), width()));
    // Back to the start, so a long text shows its beginning.
    m_box->setCursorPosition(0);
}

int WindowStatus::width() const
{
    // A line edit keeps two pixels each side and the cursor's room free.
    return m_box->contentsRect().width() - 6;
}
