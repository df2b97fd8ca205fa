/*
 * Raises the error that a stored row's failed marker check gives.
 */
#include "csv/CsvStoredRow.h"

#include "csv/CsvErrors.h"

namespace tavisto {

void CsvStoredRow::RaiseDamaged() {
    throw ECsvDataSetError("Internal error. Memory corruption suspected in CsvRow memory area");
}

}  // namespace tavisto
