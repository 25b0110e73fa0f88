// The export commands of the TLM File menu: beside the log read last, never
// over a log of the work list, reported on the status line.
#include "form1.h"

#include "beacon_view.h"

#include "export/export_file.h"
#include "session/decode_session.h"

#include <QLineEdit>

void Form1::writeExport(const ExportFormat &format)
{
    const ChannelRowTexts rows = m_view->shownRows();
    showStatus(ExportStatusText(SaveExport(format, CurrentLogPath, List3, {m_session.beacons(), rows})));
}
