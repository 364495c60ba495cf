pragma ComponentBehavior: Bound
import Velmora

// "/movies": Continue Watching, then a row per movie category.
CategoryHomePage {}
