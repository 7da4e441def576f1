#pragma once

// The audit log's rows as the engine hands them to a front end.
#include "orva/values/stored_rows.hpp"
