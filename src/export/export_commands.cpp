/*
 * Runs the two export commands: each passes the path of the log decoded last and the decoded
 * beacons to a save routine, then puts the returned status text on the status line. The TLM report
 * also takes the channel table as it reads in the view at that moment.
 */
#include "export_commands.h"

#include "export_file.h"

#include "app/window_context.h"
#include "decode/decoder_state.h"
#include "view/beacon_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
// The channel table of the report reads as the view shows it right now.
ChannelRowTexts rowsOnScreen(const BeaconView &view)
{
    ChannelRowTexts rows;
    for (int n = 0; n < ChannelCount; ++n)
        rows[n] = {view.Option1[n]->text(), view.Text1[n]->text(), view.Label2[n]->text()};
    return rows;
}
}

void ExportCsv(WindowContext &context)
{
    context.Text4->setText(SaveCsvFile(context.CurrentLogPath, context.state.beacons).status);
}

void ExportTlmReport(WindowContext &context)
{
    const ExportOutcome outcome =
        SaveTlmReport(context.CurrentLogPath, context.state.beacons, rowsOnScreen(context.view));
    context.Text4->setText(outcome.status);
}
