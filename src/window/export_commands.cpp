// Write CSV File and Write TLM File: beside the log read last, reported on
// the status line.
#include "form1.h"

#include "export/export_file.h"
#include "session/decode_session.h"

#include <QLineEdit>

void Form1::WriteCSVFile_Click()
{
    Text4->setText(SaveCsvFile(CurrentLogPath, m_session.beacons()).status);
}

void Form1::WriteTLMFile_Click()
{
    Text4->setText(SaveTlmReport(CurrentLogPath, m_session.beacons(), m_view.shownRows()).status);
}
