#pragma once

// How picked directory entries are placed (" Режим идентификации "): "Поставить" puts them
// in place of what the lines held, "Дополнить" adds them to it, "Развернуть" lays out the
// subordinate objects. The values are the option buttons' ids.
enum class PlacementMode { Put = 0, Complete = 1, Expand = 2 };
