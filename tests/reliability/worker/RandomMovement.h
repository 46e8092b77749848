#pragma once
// A movement as a user's would be: one to six bottles, loaded, or unloaded
// when the stock has them, at some price, on the workers' day.
#include "CrashPlan.h"

#include "db/DateValue.h"
#include "movements/StockMovement.h"

#include <random>

inline StockMovement randomMovement(std::mt19937& random, double stock)
{
    StockMovement movement;
    movement.quantity = 1 + int(random() % 6u);
    movement.kind = random() % 2u == 0 && stock >= movement.quantity ? StockMovement::Kind::Unload
                                                                     : StockMovement::Kind::Load;
    movement.purchasePrice = int(random() % 5000u) / 100.0;
    movement.salePrice = movement.purchasePrice * 1.5;
    movement.day = db::toDays(crash_plan::kWorkerDay);
    return movement;
}
