// View > Trends...: a window of its own over the beacons of the store, told
// of each refresh of the view and moving its navigator on a click.
#include "form1.h"

#include "beacon_view.h"
#include "trends_window.h"
#include "window_look.h"

#include "session/decode_session.h"

void Form1::MenuViewTrends_Click()
{
    if (!m_trends) {
        m_trends = new TrendsWindow(m_session.beacons(), m_session.frameLog());
        m_trends->setAttribute(Qt::WA_DeleteOnClose);
        m_trends->setLimits(m_limits);
        // After a log and at each paced live refresh, as the view itself.
        connect(m_view, &BeaconView::refreshed, m_trends, &TrendsWindow::storeChanged);
        connect(m_trends, &TrendsWindow::beaconChosen, m_view, &BeaconView::goToSlot);
        CentreOnScreen(m_trends);
    }
    m_trends->show();
    m_trends->raise();
    m_trends->activateWindow();
}
