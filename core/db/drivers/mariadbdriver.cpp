#include "core/db/drivers/driver.h"

namespace db {
std::unique_ptr<Driver> createMariaDbDriver()
{
    return nullptr;
}
} // namespace db
