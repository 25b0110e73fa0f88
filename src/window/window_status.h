#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;

// The main window's status line: one text fitted into its box, the whole of
// it in the tooltip. During live reception the connection's state comes
// first, then the limits' state as it is now, then what a command or the
// reception said, kept until the user acts, so that a failure or a recovery
// is never overwritten unseen. It knows nothing of reception itself: the
// window hands it the states.
class WindowStatus
{
public:
    explicit WindowStatus(QLineEdit *box) : m_box(box) {}

    // Live reception's state and the limits' state (empty: none), shown
    // with what is kept beside them.
    void showLive(const QString &state, const QString &limits);
    // Reception ended: the line keeps its last state; messages come alone again.
    void endLive() { m_live = false; }
    // A command's message: beside the live state while `besideLive`, else alone.
    void showMessage(const QString &message, bool besideLive);
    // Said by the reception, kept beside its state until seen; shown with
    // the next live showing.
    void addNote(const QString &note);
    // A message kept for the next live showing, not shown now.
    void keepMessage(const QString &message) { m_message = message; }
    // A passing text (the log being read), shown until the next showing.
    void showPassing(const QString &text);
    // The user acted: what was kept has been seen. The live state stays,
    // shown again when `showNow`; without reception the line keeps its text.
    void seen(bool showNow);
    bool keepsAnything() const { return !m_message.isEmpty() || !m_notes.isEmpty(); }
    // Whether `text` shows whole in the box.
    bool showsWhole(const QString &text) const;

private:
    void showComposed();
    void show(const QString &text);
    int width() const;

    QLineEdit *m_box;
    bool m_live = false;
    QString m_state;       // the connection's, while live
    QString m_limits;      // the limits', while live
    QString m_message;     // a command's message, kept beside the live state
    QStringList m_notes;   // what the reception said, kept until the user acts
};
