#pragma once

#include <QLineEdit>

// A read-only text box that shows its whole text in its fixed size: a text
// wider than the box is drawn narrower, then smaller, instead of being cut.
// The font set on it is the one it uses whenever the text fits.
class FittingLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit FittingLineEdit(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Pixels the text may take without the box scrolling it.
    int textRoom() const;
    void fitText();

    QFont m_layoutFont;
    bool m_fitting = false;
};
