pragma ComponentBehavior: Bound
import Velmora

// "/series": Continue Watching for series, then a row per series category.
CategoryHomePage {}
