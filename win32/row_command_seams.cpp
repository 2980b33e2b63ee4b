/*
 * Builds the single set of row-command seams the Windows desktop keeps.
 */
#include "win32/row_command_seams.h"

namespace portolan::win32 {

std::unique_ptr<RowCommandSeams> MakeRowCommandSeams() { return std::make_unique<RowCommandSeams>(); }

}  // namespace portolan::win32
