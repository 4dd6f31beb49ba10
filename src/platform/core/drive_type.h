// Which wheels an engine drives: read from the truck sheets, used by the car controller.
#pragma once

namespace engine {

enum class DriveType { FrontWheelDrive, RearWheelDrive, AllWheelDrive, BiasedAllWheelDrive };

}  // namespace engine
