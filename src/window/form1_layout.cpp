// The controls of the main window, where they stand and how they look.
#include "form1.h"

#include "beacon_view.h"
#include "window_status.h"
#include "window_look.h"

#include "session/decode_session.h"

#include <QLineEdit>
#include <QPushButton>

QWidget *Form1::buildClientArea()
{
    // Made in the window, so that the view's controls take its face and
    // colours as they are made.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    client->setFixedSize(TwipsRect(0, 0, 10305, 6225).size());

    // The view's controls leave the status line and "S" their place below
    // the chart; these lie over the view, which draws nothing of its own.
    m_view = Place(new BeaconView(m_session.beacons(), client), QStringLiteral("BeaconView"), client->rect());

    Command1 = Place(new QPushButton(QStringLiteral("S"), client), QStringLiteral("Command1"),
                     TwipsRect(120, 5760, 495, 315));
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);

    Text4 = Place(ReadOnlyBox(new QLineEdit(client), false), QStringLiteral("Text4"), TwipsRect(720, 5760, 6855, 285));
    SetColour(Text4, QPalette::Text, CaptionGrey);
    // Until the first message, where to begin, in the status line's own grey.
    Text4->setPlaceholderText(QStringLiteral("File > Open Kissfile... or File > Receive live..."));
    SetColour(Text4, QPalette::PlaceholderText, CaptionGrey);
    m_status = std::make_unique<WindowStatus>(Text4);
    // Tab runs along the bottom line from left to right: S, the status line,
    // then the navigator.
    m_view->putNavigatorInTabOrderAfter(Text4);
    return client;
}
