#include "geometry/distance_units.h"

namespace quillon {

double KmPerUnit(Units units) noexcept {
    switch (units) {
    case Units::Mi: return 1.609344;
    case Units::Nmi: return 1.852;
    case Units::Km: break;
    }
    return 1;
}

const char *UnitName(Units units) noexcept {
    switch (units) {
    case Units::Mi: return "mi";
    case Units::Nmi: return "nmi";
    case Units::Km: break;
    }
    return "km";
}

bool ParseUnits(const std::string &text, Units &units) noexcept {
    for (Units u : {Units::Km, Units::Mi, Units::Nmi}) {
        if (text == UnitName(u)) {
            units = u;
            return true;
        }
    }
    return false;
}

}  // namespace quillon
