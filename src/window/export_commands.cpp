// Write CSV File and Write TLM File: beside the log read last, never over a
// log of the work list, reported on the status line.
#include "form1.h"

#include "export/export_file.h"
#include "session/decode_session.h"

#include <QLineEdit>

void Form1::WriteCSVFile_Click()
{
    Text4->setText(SaveCsvFile(CurrentLogPath, List3, m_session.beacons()).status);
}

void Form1::WriteTLMFile_Click()
{
    Text4->setText(SaveTlmReport(CurrentLogPath, List3, m_session.beacons(), m_view.shownRows()).status);
}
