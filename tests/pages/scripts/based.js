var based = "loaded through the base element";
