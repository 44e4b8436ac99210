// The system database as the tests see it: items published from field text.
// The probe of the database client library is answered by the host's
// mapcall_mirox_probe.h, absent until a test says otherwise.
#pragma once

#include <string>
#include <vector>

#include "bag/bag_stub.h"
#include "mapcall_mirox_probe.h"
#include "mirox/mirox_stub.h"
#include "support.h"

namespace ocptest {

// Publishes at path a record of format built from "Field=value ..." text;
// fails the current test when the text does not encode.
void memdb_put(const std::string &path, const bag_format_t *format, const std::string &fields);

// Everything the system database and the record library hold, forgotten.
void memdb_reset();

// The stand-in database's journal since the last reset.
std::vector<std::string> memdb_journal();

// Values of a journaled run's adds to exactly that OpenConfig path, in order
// ("(sel)" for an add without value).
std::vector<std::string> added_values(const Run &run, const std::string &path);

} // namespace ocptest
