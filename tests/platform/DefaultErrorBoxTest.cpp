#include "common/Error.h"
#include "platform/GuardedApplication.h"

#include "ServiceDoubles.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

// What no handler caught reaches the default error box in the operator's words, never as a
// library's English text.
TEST(DefaultErrorBox, SaysWhatNoHandlerCaughtInWords)
{
    ServiceDoubles services;
    platform::reportUnhandledException(
        std::make_exception_ptr(common::Error(QStringLiteral("Шаблон x не открывается: нет прав доступа"))));
    platform::reportUnhandledException(std::make_exception_ptr(std::bad_alloc()));
    platform::reportUnhandledException(std::make_exception_ptr(std::out_of_range("vector::_M_range_check")));
    platform::reportUnhandledException(std::make_exception_ptr(42));
    EXPECT_EQ(services.errorsShown,
        QStringList({ "Шаблон x не открывается: нет прав доступа", "Недостаточно памяти.",
            "Внутренняя ошибка программы: vector::_M_range_check", "Внутренняя ошибка программы." }));
}
