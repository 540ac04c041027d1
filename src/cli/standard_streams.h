// The process's standard streams as zendri-cli uses them: a report that
// never reached its reader (standard output closed, a full disk behind it,
// a pipe whose reader has gone) must not end in exit status 0, or a script
// takes a run it could not see for a success.
#ifndef ZENDRI_CLI_STANDARD_STREAMS_H_
#define ZENDRI_CLI_STANDARD_STREAMS_H_

#include <iosfwd>

namespace zendri {

// Called once, first thing in main. A standard stream the caller closed gets
// the null device in its place, so no file opened later takes its number
// and receives the report meant for the reader; writes to a closed standard
// output or error still fail, as they would have. A write to a pipe whose
// reader has gone fails with an error instead of ending the process, so a
// run under way finishes the character in hand and its files stay whole.
void PrepareStandardStreams();

// The exit status once everything is written: `status` itself when
// standard output and standard error took all that was written to them,
// else a failure (1 in place of 0; another failure is kept) with the reason
// on standard error while it still takes text.
int FinishStandardStreams(int status, std::ostream& out, std::ostream& err);

}  // namespace zendri

#endif  // ZENDRI_CLI_STANDARD_STREAMS_H_
