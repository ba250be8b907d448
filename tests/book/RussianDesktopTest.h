#pragma once

#include "book/format/BookLocale.h"

#include <gtest/gtest.h>

// A Russian desktop, as the users have: decimal comma, space between thousands, dotted dates.
class RussianDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        BookLocale::setDecimalSeparator(',');
        BookLocale::setThousandsSeparator(' ');
        BookLocale::setDateSeparator('.');
    }
    void TearDown() override {
        BookLocale::setDecimalSeparator('.');
        BookLocale::setThousandsSeparator(',');
    }
};
