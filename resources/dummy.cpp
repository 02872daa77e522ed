// Holds the program icons as Qt resources.
