#include "core/db/drivers/driver.h"

namespace db {
std::unique_ptr<Driver> createOdbcDriver()
{
    return nullptr;
}
} // namespace db
