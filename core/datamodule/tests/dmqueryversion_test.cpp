#include <memory>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"

// Handlers keep fields resolved per version; a query made where a freed one lived must not
// look like the old one.
TEST(TDMQueryFeldVersion, DiffersBetweenQueriesAlsoAtTheSameAddress)
{
    auto erste = std::make_unique<TDMQuery>(nullptr);
    const int version = erste->fieldsVersion();
    erste.reset();
    auto zweite = std::make_unique<TDMQuery>(nullptr);
    EXPECT_NE(zweite->fieldsVersion(), version);
    TDMQuery dritte(nullptr);
    EXPECT_NE(dritte.fieldsVersion(), zweite->fieldsVersion());
}
