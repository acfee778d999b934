/*
 * Builds a TesterState by position, so the order of the struct's fields matters.
 */
#include "app/core/api/tester_state.h"

#include "app/core/api/json_fields.h"

namespace orvantis::api {

TesterState TesterState::fromJson(const nlohmann::json& answer) {
  return {exactlyTrue(answer, "member"), exactlyTrue(answer, "eligible")};
}

}  // namespace orvantis::api
