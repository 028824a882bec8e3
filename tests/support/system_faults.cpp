#include "support/system_faults.h"

#include <QFile>

namespace zanfold::test {

// Creates a lower-case probe file and checks whether its upper-case spelling exists; a folder that
// cannot be written to counts as case-sensitive.
bool caseSensitiveFolder(const QString& folder) {
    const QString lower = folder + QStringLiteral("/case-probe.txt");
    QFile probe(lower);
    if (!probe.open(QIODevice::WriteOnly)) return true;
    probe.close();
    const bool sensitive = !QFile::exists(folder + QStringLiteral("/CASE-PROBE.TXT"));
    QFile::remove(lower);
    return sensitive;
}

} // namespace zanfold::test
