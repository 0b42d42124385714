// Readers and writers of the farm's goods and the recipe output's table.
#include "save/farm_ids.h"

#include "save/record.h"

namespace mirt::save::farm {

namespace {

const record::Enum<FarmProductId>& farm_product_enum() {
    static const record::Enum<FarmProductId> e = record::Enum<FarmProductId>::untagged(
        "FarmProductId",
        {
            record::newtype<FarmProductId, CropId>(
                "crop", [](CropId&& c, FarmProductId& out) { out = FarmProductId::crop(c); }),
            record::newtype<FarmProductId, ProductId>(
                "product",
                [](ProductId&& p, FarmProductId& out) { out = FarmProductId::product(p); }),
        });
    return e;
}

}  // namespace

void read_json(record::Source& s, FarmProductId& out) { farm_product_enum().read(s, out); }

void write_json(record::Writer& w, const FarmProductId& g) {
    if (g.kind == FarmProductId::Crop) {
        write_json(w, CropId(static_cast<CropId::Kind>(g.index)));
    } else {
        write_json(w, ProductId(static_cast<ProductId::Kind>(g.index)));
    }
}

const record::Record<RecipeOutput>& record_table(const RecipeOutput*) {
    static const record::Record<RecipeOutput> rec{"struct RecipeOutput",
                                                  {
                                                      record::req("id", &RecipeOutput::id),
                                                      record::req("amount", &RecipeOutput::amount),
                                                  }};
    return rec;
}

}  // namespace mirt::save::farm
