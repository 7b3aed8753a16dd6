/*
 * Maps saved-game statuses to fixed names for the log, in one function.
 */
#include "services/gameservices/game_services.h"

namespace services {

std::string_view StatusName(SavedGameStatus status) {
    switch (status) {
        case SavedGameStatus::Success: return "Success";
        case SavedGameStatus::TimeoutError: return "TimeoutError";
        case SavedGameStatus::InternalError: return "InternalError";
        case SavedGameStatus::AuthenticationError: return "AuthenticationError";
        case SavedGameStatus::BadInputError: return "BadInputError";
    }
    // Reached only by a value that matches no case, such as an out-of-range integer cast to the
    // enum.
    return "UnknownError";
}

}  // namespace services
