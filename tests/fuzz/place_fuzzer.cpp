// libFuzzer target for the place reader: every input is text typed as a
// place (and, whole, a city file). The reader is given a small book of
// countries, cities and prefixes; what it promises is checked: an answer
// has a position on the globe and says what it understood, a refusal is one
// line, and nothing reads out of bounds (AddressSanitizer watches).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "places/cty.h"
#include "places/gazetteer.h"
#include "places/place_book.h"

namespace {

using namespace quillon;

void Check(bool ok) {
    if (!ok) std::abort();
}

const PlaceBook &Book() {
    static const PlaceBook book = [] {
        std::vector<City> cities;
        Check(ReadCities("geonameid\tname\tcountry\tadmin1\tfeature\tpopulation\tlatitude\tlongitude\n"
                         "1\tLondon\tGB\tENG\tPPLC\t7556900\t51.50853\t-0.12574\n"
                         "2\tLondon\tCA\t08\tPPL\t346765\t42.98339\t-81.23304\n"
                         "3\tS\xC3\xA3o Paulo\tBR\t27\tPPLA\t10021295\t-23.5475\t-46.63611\n"
                         "4\tParis\tUS\tTX\tPPLA2\t24782\t33.66094\t-95.55551\n",
                         cities)
                  .empty());
        std::vector<Country> countries;
        Check(ReadIsoCountries(R"({"3166-1":[
            {"alpha_2":"GB","alpha_3":"GBR","name":"United Kingdom"},
            {"alpha_2":"CA","alpha_3":"CAN","name":"Canada"},
            {"alpha_2":"BR","alpha_3":"BRA","name":"Brazil"},
            {"alpha_2":"US","alpha_3":"USA","name":"United States"},
            {"alpha_2":"KR","alpha_3":"KOR","name":"Korea, Republic of","common_name":"South Korea"},
            {"alpha_2":"KP","alpha_3":"PRK","name":"Korea, Democratic People's Republic of"}]})",
                               countries)
                  .empty());
        CtyFile cty;
        Check(ReadCty("Japan: 25: 45: AS: 36.40: -138.38: -9.0: JA:\n JA,7J,=JA1ZZZ/MM;\n"
                      "Hawaii: 31: 61: OC: 21.12: 157.48: 10.0: KH6:\n KH6,=K1HI(3)[6]<20/150>;\n",
                      cty)
                  .empty());
        return PlaceBook({{"New Zealand", {-41.8, 172.8}}}, std::move(countries), std::move(cities),
                         std::move(cty));
    }();
    return book;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const PlaceReading r = Book().Read(text);
    if (r) {
        Check(r.error.empty() && !r.understood.empty());
        Check(std::fabs(r.position->lat) <= 90 && std::fabs(r.position->lon) <= 180);
    } else {
        Check(!r.error.empty() && r.error.find('\n') == std::string::npos);
    }
    for (const std::string &name : Book().Complete(text)) Check(!name.empty());
    std::vector<City> cities;
    const std::string why = ReadCities(text, cities);
    Check(why.empty() != cities.empty() && why.find('\n') == std::string::npos);
    return 0;
}
