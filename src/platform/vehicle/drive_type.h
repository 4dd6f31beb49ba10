// Which wheels an engine drives: read from the truck sheets into the car controller's settings.
#pragma once

namespace vehicle {

enum class DriveType { FrontWheelDrive, RearWheelDrive, AllWheelDrive, BiasedAllWheelDrive };

}  // namespace vehicle
