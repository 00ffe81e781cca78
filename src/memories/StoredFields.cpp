/*
 * Keeps a row's fields joined in one string, with the end offset of each, so a field is found from
 * two neighbouring offsets. The column names are held through a shared pointer.
 */
#include <limits>
#include <stdexcept>

#include "memories/Memory.h"

namespace memories {

StoredFields::StoredFields(const std::vector<std::string>& fields,
                           std::shared_ptr<const std::vector<std::string>> names)
    : names_(std::move(names)) {
    std::size_t size = 0;
    for (const std::string& field : fields) {
        size += field.size();
    }
    // Offsets are stored in 32 bits, so the total is checked before the casts below could cut one
    // short.
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("a row's fields are longer than 4 GB");
    }
    text_.reserve(size);
    ends_.reserve(fields.size());
    for (const std::string& field : fields) {
        text_ += field;
        ends_.push_back(static_cast<std::uint32_t>(text_.size()));
    }
}

std::string_view StoredFields::operator[](std::size_t field) const {
    // For "ab", "", "c" the ends are 2, 2, 3, so field 1 is the empty range at 2. An index past
    // the last field throws std::out_of_range.
    const std::size_t begin = field == 0 ? 0 : ends_.at(field - 1);
    return std::string_view(text_).substr(begin, ends_.at(field) - begin);
}

std::string_view StoredFields::Name(std::size_t field) const {
    if (!names_ || field >= names_->size()) {
        return {};
    }
    return (*names_)[field];
}

}  // namespace memories
