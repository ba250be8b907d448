#include "FunctionLibrary.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

using Table = std::array<FunctionBody, size_t(Fn::Count_)>;

constexpr Table makeTable() {
    Table t{};
    auto serve = [&t](std::initializer_list<Fn> fns, FunctionBody body) {
        for (Fn fn : fns)
            t[size_t(fn)] = body;
    };
    serve({Fn::Sum, Fn::Average, Fn::Min, Fn::Max, Fn::Count, Fn::CountA, Fn::Product},
          &AggregateFunctions::aggregate);
    serve({Fn::CountIf, Fn::SumIf}, &AggregateFunctions::countIf);
    serve({Fn::Abs, Fn::Round, Fn::RoundUp, Fn::RoundDown, Fn::Int, Fn::Trunc, Fn::Mod, Fn::Sqrt,
           Fn::Power},
          &MathFunctions::numeric);
    serve({Fn::Pi}, &MathFunctions::pi);
    serve({Fn::If}, &LogicFunctions::choose);
    serve({Fn::And, Fn::Or}, &LogicFunctions::allOrAny);
    serve({Fn::Not}, &LogicFunctions::negation);
    serve({Fn::IsBlank, Fn::IsNumber, Fn::IsText, Fn::IsError}, &LogicFunctions::isKind);
    serve({Fn::IfError}, &LogicFunctions::ifError);
    serve({Fn::True, Fn::False, Fn::NA}, &LogicFunctions::constant);
    serve({Fn::Concatenate}, &TextFunctions::concatenate);
    serve({Fn::Len, Fn::Left, Fn::Right, Fn::Mid, Fn::Trim, Fn::Upper, Fn::Lower, Fn::Value,
           Fn::Text},
          &TextFunctions::ofText);
    serve({Fn::Row, Fn::Column}, &LookupFunctions::position);
    serve({Fn::Address}, &LookupFunctions::address);
    serve({Fn::Index}, &LookupFunctions::index);
    serve({Fn::Match, Fn::VLookup}, &LookupFunctions::match);
    serve({Fn::Date}, &DateFunctions::date);
    serve({Fn::Year, Fn::Month, Fn::Day}, &DateFunctions::part);
    serve({Fn::Today}, &DateFunctions::today);
    return t;
}

constexpr Table kBodies = makeTable();
static_assert(std::ranges::none_of(kBodies, [](FunctionBody b) { return b == nullptr; }),
              "every function has a body");

} // namespace

FunctionBody FunctionLibrary::body(Fn fn) {
    return kBodies[size_t(fn)];
}
